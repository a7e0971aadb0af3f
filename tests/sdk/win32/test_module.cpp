// A module for the loader tests, loaded by its bare name "TestMod.dll".
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

TEST_MODULE_EXPORT int TestModAnswer() {
  return 42;
}
