/*
 * Entry point that forwards the arguments and exits with run_command_line's return value.
 */
#include "cli/commands.h"

int main(int argc, char** argv) {
  return run_command_line(argc, argv);
}
