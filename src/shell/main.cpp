// QVZ: the program's entry.
#include <cstdio>

int main(int, char**) {
    std::puts("QVZ Version 1.1");
    return 0;
}
