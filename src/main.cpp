#include "cli.h"

int main(int argc, char** argv) { return zelto::run(argc, argv); }
