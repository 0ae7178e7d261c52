// A program that must not hold the upper room, and does.
int upper_total();

int main() { return upper_total() == 16 ? 0 : 1; }
