#pragma once

#include "tests/support/NetnsLab.h"

#include <QString>

// A rule in the client namespace of a lab that drops the echo replies from
// one address, so that the host there stops answering and, once the rule is
// off, answers again. It is off at first and when dropped. Each method
// returns what failed, or empty text.
class NftRule {
public:
    NftRule(const NetnsLab &lab, const QString &address) : Lab(lab), Address(address) {}
    ~NftRule();
    NftRule(const NftRule &) = delete;
    NftRule &operator=(const NftRule &) = delete;

    QString TurnOn();
    QString TurnOff();

private:
    // One nft command line, one transaction, run in the client.
    QString Nft(const QString &commands) const;

    const NetnsLab &Lab;
    QString Address;
};
