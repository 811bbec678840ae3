// An empty program linked with every object of one library and only the
// libraries below it: the link fails when the library needs anything from a
// library above it or beside it.
int main() { return 0; }
