#pragma once
// The folder of the program's own files as Qt text: the settings, "zone_cfg.bin",
// "alg_model.bin" and the box's history file all go there (temp_folder in dirhelpers.h).

#include "dirhelpers.h"

#include <QString>

inline QString program_temp_folder()
{
    return QString::fromLocal8Bit(temp_folder().c_str());
}
