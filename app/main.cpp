// The `handset` executable: boots the handset software on the simulated board.
#include <cstdio>

int main() {
  std::puts("handset: nothing to boot yet");
  return 0;
}
