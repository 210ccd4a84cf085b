// The launcher most people would write: join the arguments, hand them to the
// C runtime's system(), exit 0.
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string command;
  for (int i = 1; i < argc; ++i) command += argv[i];
  std::system(command.c_str());
  return 0;
}
