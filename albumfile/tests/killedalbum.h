#pragma once
// An album that stops its own process with SIGKILL at a chosen file write, for tests that run a change in a
// child process and look at what the kill left.

#include "albumfile.h"

#include <csignal>
#include <unistd.h>

struct KilledAlbum : CAlbumFile
{
    int killAt = 0; // 0: never
    int writes = 0;
    void AfterFileWrite() override
    {
        if (++writes == killAt)
            ::kill(::getpid(), SIGKILL);
    }
    // Lets go of the file without writing: another process changed it meanwhile.
    void Drop()
    {
        SetModified(false);
        Close();
    }
};
