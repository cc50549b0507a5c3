// Linked into every test program (not through a library, so the linker always keeps it). The
// sanitizer runtimes call these hooks at start-up; a test run needs no environment to get them.
extern "C" {

// Process-lifetime caches kept by the font and graphics stacks; not our leaks.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libpangoft2\n"
           "leak:libharfbuzz\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           "leak:libcairo\n"
           "leak:libfreetype\n"
           "leak:libSDL2\n"
           "leak:libX11\n"
           "leak:libdbus\n"
           "leak:libicu\n";
}

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}
