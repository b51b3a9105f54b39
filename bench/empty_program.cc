// An empty C++ program, built and linked as the desk is: the floor that the
// desk's peak memory is measured against.
int main() { return 0; }
