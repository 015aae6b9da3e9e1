/* Loads the TCP library by name at run time, as the program does, looks every export up and
 * runs one command record across the loopback through the looked-up functions. */
#include "Tellan.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* The success message at the end states the count of 11 by hand, so it has to change together with
   this list. */
static const char *const kExports[] = {
    "ListenX", "ConnectX", "SendX", "RecvX", "CloseSX", "CloseCX",
    "RecvData", "SendData", "CloseServer", "CloseClient", "Cleanup",
};

static int free_port(void)
{
    struct sockaddr_in sa;
    socklen_t len = sizeof sa;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    /* Zeroing also sets the port to 0, which makes bind pick a free one for getsockname to report. */
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (struct sockaddr *)&sa, sizeof sa);
    getsockname(fd, (struct sockaddr *)&sa, &len);
    close(fd);
    return ntohs(sa.sin_port);
}

static void pause_ms(long ms)
{
    /* The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns. */
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "libTellan.so";
    /* RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
       keeps the library's names out of the global scope, so they are reached through dlsym. */
    void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    size_t i;
    int failures = 0;
    int port = free_port();
    int tries;
    const char *text = "";

    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    for (i = 0; i < sizeof kExports / sizeof kExports[0]; ++i) {
        /* Counts and goes on, so one run names every missing export. */
        if (!dlsym(lib, kExports[i])) {
            fprintf(stderr, "export %s is missing\n", kExports[i]);
            ++failures;
        }
    }
    /* These two names must stay hidden, so finding either one is a failure. */
    if (dlsym(lib, "TListenThreadX") || dlsym(lib, "startThread")) {
        fprintf(stderr, "the library exports more than its functions\n");
        ++failures;
    }
    /* Stops before a null function pointer could be called below. */
    if (failures)
        return 1;

    {
        TellanListenXFn listenX = (TellanListenXFn)dlsym(lib, "ListenX");
        TellanConnectXFn connectX = (TellanConnectXFn)dlsym(lib, "ConnectX");
        TellanSendXFn sendX = (TellanSendXFn)dlsym(lib, "SendX");
        TellanRecvXFn recvX = (TellanRecvXFn)dlsym(lib, "RecvX");
        TellanCloseFn closeSX = (TellanCloseFn)dlsym(lib, "CloseSX");
        TellanCloseFn closeCX = (TellanCloseFn)dlsym(lib, "CloseCX");
        TellanCloseFn closeServer = (TellanCloseFn)dlsym(lib, "CloseServer");
        TellanCloseFn closeClient = (TellanCloseFn)dlsym(lib, "CloseClient");
        TellanCleanupFn cleanup = (TellanCleanupFn)dlsym(lib, "Cleanup");

        if (listenX(port) != 0 || connectX(port, "127.0.0.1") != 0) {
            fprintf(stderr, "cannot open the command channel on port %d\n", port);
            return 1;
        }
        /* Retries for about five seconds until the send is accepted. Running out of tries is not
           reported here; the text comparison below then fails. */
        for (tries = 0; tries < 500 && sendX(0, "FD_SENDTEST@") != 0; ++tries)
            pause_ms(10);
        for (tries = 0; tries < 500; ++tries) {
            /* An empty string means that no record has come yet. What index 0 sends is read at
               index 1. */
            text = recvX(1);
            if (*text)
                break;
            pause_ms(10);
        }
        if (strcmp(text, "FD_SENDTEST@") != 0) {
            fprintf(stderr, "record did not arrive: \"%s\"\n", text);
            ++failures;
        }
        /* Index 2 must be refused both ways: -1 from the send and an empty text from the receive. */
        if (sendX(2, "x@") != -1 || *recvX(2) != '\0') {
            fprintf(stderr, "channel 2 was taken\n");
            ++failures;
        }
        if (closeSX() != 0 || closeCX() != 0 || closeServer() != 0 || closeClient() != 0) {
            fprintf(stderr, "closing failed\n");
            ++failures;
        }
        /* Must return nonzero even after the four closes, and has to run before dlclose makes the
           pointers invalid. */
        if (!cleanup()) {
            fprintf(stderr, "Cleanup found nothing to release\n");
            ++failures;
        }
    }
    dlclose(lib);
    if (failures == 0)
        printf("Tellan loaded from %s with all 11 exports\n", path);
    return failures ? 1 : 0;
}
