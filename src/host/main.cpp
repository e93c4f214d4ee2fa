#include "host/startup.h"

int main(int argc, char** argv) { return runApp(parseCommandLine(argc, argv)); }
