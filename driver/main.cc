// The program's entry.
#include "driver/driver.h"

int main(int argc, char** argv) { return vesk::vesk_main(argc, argv); }
