#pragma once

#include "platform/files/FileReplacement.h"
#include "platform/files/FileStream.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// Another instance of the program, on a thread of its own, in the midst of
// reading the file or of saving over it: it holds the file's lock from its
// construction until the file is opened again (by anyone), and then lets go,
// a save putting its new content in place first. So whoever opens the file
// next finds it locked and, by waiting, gets it once the other is done.
class OtherInstance {
public:
    // Reading the file.
    explicit OtherInstance(const std::string &fileName);
    // Saving the content over the file.
    OtherInstance(const std::string &fileName, const std::string &content);
    // Lets go, if it has not yet, and ends the thread.
    ~OtherInstance();
    OtherInstance(const OtherInstance &) = delete;
    OtherInstance &operator=(const OtherInstance &) = delete;

    // Whether it let go because the file was opened.
    bool LetGo() const { return Opened; }

private:
    void Start(const std::string &fileName);
    void HoldUntilOpened();

    std::unique_ptr<platform::TFileStream> Reading;
    std::unique_ptr<platform::TFileReplacement> Saving;
    int Watch = -1;
    int Stop = -1;
    std::atomic<bool> Opened = false;
    std::thread Thread;
};
