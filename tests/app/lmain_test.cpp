#include "app/lmain.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(MainForm, BringToFrontShowsAHiddenWindow)
{
    TMainForm form;
    ASSERT_FALSE(form.isVisible());
    form.BringToFront();
    EXPECT_TRUE(form.isVisible());
}

TEST(MainForm, BringToFrontRestoresAMinimisedWindow)
{
    TMainForm form;
    form.show();
    form.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(form.isMinimized());
    form.BringToFront();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
}
