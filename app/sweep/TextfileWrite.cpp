/*
 * Wraps the file replacement so that any stream error comes back as text; a throw before Commit
 * skips the rename.
 */
#include "app/sweep/TextfileWrite.h"

#include "platform/files/FileReplacement.h"
#include "platform/files/StreamErrors.h"

std::string WriteTextfile(const std::string &path, const std::string &text)
{
    try {
        platform::TFileReplacement file(path);
        file.GiveNewFileMode(0644);
        file.WriteBuffer(text.data(), text.size());
        file.Commit();
    } catch (const platform::EStreamError &error) {
        return error.what();
    }
    return {};
}
