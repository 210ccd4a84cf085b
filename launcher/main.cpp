/*
 * Hands the whole run to RunSequence, which ends the process itself.
 */
#include "launcher/run.h"

int main() { RunSequence(); }
