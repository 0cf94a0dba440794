#pragma once

#include "Platform.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <memory>

// The platform Varnelo would pick in this session, shared by the tests of
// one run (it holds the X connection and the accessibility bus listener).
class SessionFixture : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    static Platform &platform() { return *s_platform; }
    // A rectangle from bottom-left-origin coordinates back to the screen's
    // top-left-origin ones.
    static QRectF toScreen(const QRectF &rect);

private:
    static std::unique_ptr<Platform> s_platform;
};
