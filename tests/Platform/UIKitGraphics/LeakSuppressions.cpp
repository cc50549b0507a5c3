// fontconfig and pango keep process-wide caches that they never free; the leak checker is told so
// here because the test environment's suppression file does not reach this program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libpango\nleak:libpangoft2\nleak:libharfbuzz\nleak:libglib\nleak:libgobject\nleak:libcairo\nleak:libfreetype\n";
}
