// The voyage program.
int main() { return 0; }
