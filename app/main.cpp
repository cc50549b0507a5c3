// The folio executable. Until the app shell exists it starts the run loop, reads the bundle and the
// user defaults, reports what it found and exits.
#include <Foundation/Dispatch.h>
#include <Foundation/RunLoop.h>

#include <cstdio>

int main(int argc, char** argv)
{
    RunLoop& loop = RunLoop::main();
    dispatch_async(dispatch_get_main_queue(), [&] {
        std::printf("folio: run loop started\n");
        loop.stop();
    });
    loop.run();
    return 0;
}
