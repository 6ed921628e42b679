// Linked with one layer's whole library: the program builds only when that layer needs nothing
// from the layers above it.
int main()
{
    return 0;
}
