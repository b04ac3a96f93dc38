// Placeholder host until the real one lands.
int main() { return 0; }
