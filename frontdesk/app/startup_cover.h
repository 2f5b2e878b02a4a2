#pragma once

#include "common/ui/startup_cover.h"

// The front desk's start-up cover (Form3).
class TForm3 : public StartupCover {
public:
    TForm3()
        : StartupCover({QStringLiteral("Form3"), QStringLiteral("客房管理 N6"),
                        QStringLiteral("酒店客房管理系统\n正在启动，请稍候……")})
    {
    }
};
