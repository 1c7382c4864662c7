// The window helper the app tests look through must survive what the app's
// windows do while it starts and quits: vanish between two of its requests.
// Needs an X display: ctest runs it through tools/with-xvfb.sh.

#include "AppWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// After the test framework: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>

using namespace kr9test;

TEST (AppWindowHelper, SurvivesWindowsThatVanishWhileItLooks)
{
    AppWindow window;
    ASSERT_TRUE (window.hasDisplay()) << "needs an X display (ctest runs this under tools/with-xvfb.sh)";

    // Another client maps and destroys windows of the awaited title over and
    // over, so that many of the helper's lookups meet one that is gone. Each
    // stays mapped for a moment (the server has mapped it when XSync
    // returns): a window destroyed in the same breath as it was mapped may
    // never be seen at all, as the server can take both requests in one read.
    std::atomic<bool> stop { false };
    std::thread churn ([&stop] {
        Display* d = XOpenDisplay (nullptr);
        while (! stop)
        {
            const Window w = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 10, 10, 0, 0, 0);
            XStoreName (d, w, "Vanishing");
            XMapWindow (d, w);
            XSync (d, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            XDestroyWindow (d, w);
            XFlush (d);
        }
        XCloseDisplay (d);
    });

    int seen = 0;
    for (int i = 0; i < 300; ++i)
        if (window.waitFor ("Vanishing", 20))
        {
            ++seen;
            window.grab(); // the window may be gone already: an empty image, not an exit
        }
    stop = true;
    churn.join();

    EXPECT_GT (seen, 0);
}
