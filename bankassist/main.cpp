// Placeholder until the application shell is built: ends at once.
int main() { return 0; }
