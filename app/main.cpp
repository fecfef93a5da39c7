#include "app/driver.h"
#include "platform/backend.h"

int main(int argc, char** argv) { return plat::RunInTerminal(argc, argv, KarveloProgram); }
