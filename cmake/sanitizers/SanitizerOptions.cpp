// Default options of the sanitizer runtimes, linked into every program of a sanitizer build so that
// test runs, test discovery and hand-started programs all read the suppressions beside this file.
// Those suppress reports inside third-party libraries only.
#ifndef QUELMAR_SANITIZER_DIR
#error "QUELMAR_SANITIZER_DIR names the directory of the suppression files"
#endif

#include <dlfcn.h>

#define SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used)) char const*

SANITIZER_HOOK __asan_default_options()
{
    return "suppressions=" QUELMAR_SANITIZER_DIR "/asan.supp";
}

SANITIZER_HOOK __lsan_default_options()
{
    return "suppressions=" QUELMAR_SANITIZER_DIR "/lsan.supp";
}

// Undefined behaviour fails the program instead of scrolling past in its output.
SANITIZER_HOOK __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

SANITIZER_HOOK __tsan_default_options()
{
    return "suppressions=" QUELMAR_SANITIZER_DIR "/tsan.supp";
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Mesa unloads its software driver (and LLVM with it) when the display closes. Its leaks would then
// come from an unknown module that no suppression can name, and ThreadSanitizer stops when a library
// its suppressions name goes away. Loaded here once more and never unloaded, the driver stays.
__attribute__((constructor)) static void keepMesaSoftwareDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}
#endif
