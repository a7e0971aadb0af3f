// A module that depends on TestMod.dll but has no resources of its own.
extern "C" int TestModAnswer();

extern "C" __attribute__((visibility("default"))) int DependentAnswer() {
  return TestModAnswer() + 1;
}
