/*
 * Registers the point-frame type for queued signals and maps the message codes carried by sig_data
 * to a translated title and to whether the message only adds a log line.
 */
#include "userpointdata.h"

#include <QObject>

void register_point_meta_types()
{
    // The name string must match the one the queued connections use, or a frame sent across
    // threads cannot be delivered.
    qRegisterMetaType<std::vector<UserPointData>>("std::vector<UserPointData>");
}

QString msg_type_text(int type)
{
    switch (type) {
    case MSG_DEBUG:
        return QObject::tr("debug infomation");
    case MSG_WARM:
        return QObject::tr("warm infomation");
    case MSG_ERROR:
        return QObject::tr("error infomation");
    case MSG_RUN_STATE:
        return QObject::tr("run state");
    case MSG_ZONE_MONITOR:
        return QObject::tr("zone monitor");
    case MSG_FW_MOTOR:
        return QObject::tr("firmware motor upgrades");
    case MSG_FW_MCU:
        return QObject::tr("firmware mcu upgrades");
    case MSG_ZONE_UPGRADE:
        return QObject::tr("detect zone  upgrades");
    case MSG_MODEL_UPGRADE:
        return QObject::tr("model upgrades");
    case MSG_ALG_INFO:
        return QObject::tr("algorithm info upgrades");
    case MSG_CMD_INFO:
        return QObject::tr("cmd infomation");
    case MSG_LIDAR_TYPE:
        return QObject::tr("lidar type");
    case MSG_LOG:
        return QObject::tr("log infomation");
    case MSG_REBOOT:
        return QObject::tr("system reboot");
    // Codes with no case here, such as MSG_HEARTBEAT, MSG_STOP or MSG_VIMO_PARAM, get an empty
    // title.
    default:
        return QString();
    }
}

bool msg_is_log_line(int type)
{
    switch (type) {
    case MSG_DEBUG:
    case MSG_WARM:
    case MSG_ERROR:
    case MSG_RUN_STATE:
    case MSG_FW_MOTOR:
    case MSG_FW_MCU:
    case MSG_ZONE_UPGRADE:
    case MSG_MODEL_UPGRADE:
    case MSG_LOG:
        return true;
    // MSG_ZONE_MONITOR, MSG_ALG_INFO, MSG_CMD_INFO, MSG_LIDAR_TYPE and MSG_REBOOT have a title but
    // land here, so they are not log lines.
    default:
        return false;
    }
}
