#pragma once
// Fuzzers feed broken files on purpose: the messages they cause are answered silently.

#include "appmsgbox.h"

namespace FuzzInput {

inline void QuietMessages()
{
    static const bool installed = [] {
        SetMsgBoxHandler([](const MsgBoxRequest& r) { return DefaultMsgBoxResult(r.type, r.buttons); });
        return true;
    }();
    (void)installed;
}

} // namespace FuzzInput
