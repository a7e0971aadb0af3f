#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

// An application class declared the way a module declares its own.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(nullptr) {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
END_MESSAGE_MAP()

TEST(WinAppTest, TheModulesApplicationObjectIsTheCurrentOneWhileItLives) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_pszAppName, nullptr);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
