// A stand-in for the print program: appends its arguments (one per line, then an empty
// line) to the file named by TESSAL_RECORD, then stays until it is ended (at most 60
// seconds), as a preview window would.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    const char *record = std::getenv("TESSAL_RECORD");
    if (record) {
        if (FILE *f = std::fopen(record, "a")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            // The document as the program found it.
            if (argc > 1) {
                if (FILE *doc = std::fopen(argv[1], "rb")) {
                    std::fseek(doc, 0, SEEK_END);
                    std::fprintf(f, "size=%ld\n", std::ftell(doc));
                    std::fclose(doc);
                } else {
                    std::fprintf(f, "size=missing\n");
                }
            }
            std::fprintf(f, "\n");
            std::fclose(f);
        }
    }
    const char *stay = std::getenv("TESSAL_STAY");
    const int seconds = stay ? std::atoi(stay) : 60;
    for (int i = 0; i < seconds * 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
