/* A plain C program that packs and unpacks through the library's exported functions, with
 * no Qt application object anywhere in the process, on its main thread and on a second one.
 * The dialogs must come back with their cancel result at once. */
#define _GNU_SOURCE
#include "QuarnPub.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(cond)                                                        \
    do {                                                                   \
        if (!(cond)) {                                                     \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

static void write_file(const char *path, size_t size, unsigned seed)
{
    FILE *f = fopen(path, "wb");
    CHECK(f != NULL);
    if (!f)
        return;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        /* Half text-like, half noise, so the coder has runs, matches and literals. */
        fputc(i % 2000 < 1000 ? "库存数据 0001\n"[i % 18] : (int)((seed >> 16) & 0xFF), f);
    }
    fclose(f);
}

static int same_file(const char *a, const char *b)
{
    FILE *fa = fopen(a, "rb");
    FILE *fb = fopen(b, "rb");
    int same = fa && fb;
    while (same) {
        int ca = fgetc(fa);
        int cb = fgetc(fb);
        if (ca != cb)
            same = 0;
        if (ca == EOF || cb == EOF)
            break;
    }
    if (fa)
        fclose(fa);
    if (fb)
        fclose(fb);
    return same;
}

static int exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

static void *pack_on_thread(void *arg)
{
    int *result = (int *)arg;
    result[0] = QuarnZip("src", "threadpkg", 2000000, "", 1);
    result[1] = QuarnUnZip("threadpkg", "threadback", "", 1);
    return NULL;
}

int main(void)
{
    char root[] = "/tmp/quarnpub-c-XXXXXX";
    if (!mkdtemp(root)) {
        perror("mkdtemp");
        return 1;
    }
    if (chdir(root) != 0)
        return 1;
    mkdir("tmp", 0700);
    char tmp[512];
    snprintf(tmp, sizeof tmp, "%s/tmp", root);
    setenv("TMPDIR", tmp, 1);

    mkdir("src", 0700);
    write_file("src/\xe6\x8a\xa5\xe8\xa1\xa8.txt", 9000, 1);   /* 报表.txt */
    write_file("src/plain.dat", 5000, 2);
    write_file("src/empty", 0, 3);

    /* Volumes of 1000 bytes: the folder spans several. */
    CHECK(QuarnZip("src", "pkg", 1, "\xd5\xfd\xd4\xda\xd1\xb9\xcb\xf5...", 1) == 0);
    CHECK(exists("pkg.QRC"));
    CHECK(exists("pkg.001"));
    CHECK(QuarnUnZip("pkg", "back", "", 1) == 0);
    CHECK(same_file("src/\xe6\x8a\xa5\xe8\xa1\xa8.txt", "back/\xe6\x8a\xa5\xe8\xa1\xa8.txt"));
    CHECK(same_file("src/plain.dat", "back/plain.dat"));
    CHECK(exists("back/empty"));

    /* Single file; an existing target is overwritten with mode 2, and the question that mode 0
     * would ask is answered No where nobody can answer. */
    CHECK(QuarnZip("src/plain.dat", "one", 0, "", 2) == 0);
    CHECK(QuarnUnZip("one", "one.out", "", 2) == 0);
    CHECK(same_file("src/plain.dat", "one.out"));
    CHECK(QuarnUnZip("one", "one.out", "", 0) == -4);

    /* Failures come back as codes; their messages go to the error stream. */
    CHECK(QuarnUnZip("missing", "x", "", 1) == -1);
    CHECK(QuarnZip("missing.dat", "x", 1, "", 0) == -1);

    /* No windows can be shown here: every dialog is cancelled at once. */
    char path[260] = "/unchanged";
    CHECK(XzmlDialog(NULL, path) == 0);
    CHECK(FolderDialog(NULL, "title", 1, path) == 0);
    CHECK(ShowCalendar(0, 0) == 0);
    CHECK(strcmp(path, "/unchanged") == 0);
    CHECK(ZwDosToWin("short") == -1);

    pthread_t thread;
    int results[2] = {1, 1};
    CHECK(pthread_create(&thread, NULL, pack_on_thread, results) == 0);
    pthread_join(thread, NULL);
    CHECK(results[0] == 0 && results[1] == 0);
    CHECK(same_file("src/plain.dat", "threadback/plain.dat"));

    /* Nothing left behind in the temporary folder. */
    char cmd[700];
    snprintf(cmd, sizeof cmd, "test -z \"$(ls -A '%s')\"", tmp);
    CHECK(system(cmd) == 0);

    snprintf(cmd, sizeof cmd, "rm -rf '%s'", root);
    if (system(cmd) != 0)
        fprintf(stderr, "could not remove %s\n", root);
    if (failures)
        fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
