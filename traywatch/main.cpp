// Placeholder until the tray companion is built: ends at once.
int main() { return 0; }
