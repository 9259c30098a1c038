// tilemind: plays the sliding-tile merging game by itself and shows its reasoning.
#include "app/program.h"

int main(int argc, char** argv) {
    return run_command_line(argc, argv);
}
