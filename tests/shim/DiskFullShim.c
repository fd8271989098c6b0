// SPDX-License-Identifier: MIT
// Preloaded into a program under test, makes the folder named by TRAWLIX_FULL_FOLDER behave
// like a file system that runs out of room: once TRAWLIX_FULL_BYTES bytes have been written
// into files below it, every further write there fails with ENOSPC (the write that crosses the
// mark writes what fits); once TRAWLIX_FULL_FILES files or directories have been created below
// it, every further creation fails with ENOSPC as when the inodes are used up. Everything
// outside the folder is left alone.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static atomic_llong written_bytes;
static atomic_llong created_entries;

static const char* Folder(void) {
    const char* folder = getenv("TRAWLIX_FULL_FOLDER");
    return folder && *folder ? folder : NULL;
}

static long long Limit(const char* name) {
    const char* value = getenv(name);
    return value && *value ? atoll(value) : -1;
}

static int Below(const char* path) {
    const char* folder = Folder();
    return folder && path && strncmp(path, folder, strlen(folder)) == 0;
}

static int FdBelow(int fd) {
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return Below(target);
}

// False when creating one more entry below the folder must fail.
static int MayCreate(const char* path) {
    const long long limit = Limit("TRAWLIX_FULL_FILES");
    if (limit < 0 || !Below(path)) return 1;
    return atomic_fetch_add(&created_entries, 1) < limit;
}

ssize_t write(int fd, const void* data, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const long long limit = Limit("TRAWLIX_FULL_BYTES");
    if (limit < 0 || count == 0 || !FdBelow(fd)) return real(fd, data, count);
    const long long before = atomic_fetch_add(&written_bytes, (long long)count);
    if (before >= limit) {
        errno = ENOSPC;
        return -1;
    }
    if (before + (long long)count > limit) {
        const size_t fits = (size_t)(limit - before);
        atomic_fetch_sub(&written_bytes, (long long)(count - fits));
        return real(fd, data, fits);
    }
    return real(fd, data, count);
}

static int OpenWith(int (*real)(const char*, int, ...), const char* path, int flags, mode_t mode) {
    // An unnamed file takes an inode as a named one does.
    const int creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    if (creates && !MayCreate(path)) {
        errno = ENOSPC;
        return -1;
    }
    return real(path, flags, mode);
}

// open and open64 alike: the mode follows only when the flags create a file.
#define OPEN_WRAPPER(name)                                                         \
    int name(const char* path, int flags, ...) {                                   \
        static int (*real)(const char*, int, ...);                                 \
        if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
        mode_t mode = 0;                                                           \
        if (flags & (O_CREAT | O_TMPFILE)) {                                       \
            va_list args;                                                          \
            va_start(args, flags);                                                 \
            mode = va_arg(args, mode_t);                                           \
            va_end(args);                                                          \
        }                                                                          \
        return OpenWith(real, path, flags, mode);                                  \
    }

OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

int mkdir(const char* path, mode_t mode) {
    static int (*real)(const char*, mode_t);
    if (!real) real = (int (*)(const char*, mode_t))dlsym(RTLD_NEXT, "mkdir");
    struct stat status;
    // A level that exists already costs nothing.
    if (stat(path, &status) != 0 && !MayCreate(path)) {
        errno = ENOSPC;
        return -1;
    }
    return real(path, mode);
}
