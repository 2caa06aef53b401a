// Does nothing: starting it brings up wine's services before the tests.
int main() {
  return 0;
}
