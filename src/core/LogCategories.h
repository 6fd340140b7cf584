#pragma once

#include <QLoggingCategory>

// One logging category per area. Quiet by default (critical only): caught
// errors are logged as warnings, details as debug; switch an area on with
// QT_LOGGING_RULES, e.g. "qvx.*.warning=true" or "qvx.net.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcDns)
Q_DECLARE_LOGGING_CATEGORY(lcQuery)
Q_DECLARE_LOGGING_CATEGORY(lcPortScan)
Q_DECLARE_LOGGING_CATEGORY(lcIcmp)
Q_DECLARE_LOGGING_CATEGORY(lcTime)
Q_DECLARE_LOGGING_CATEGORY(lcNetStat)
Q_DECLARE_LOGGING_CATEGORY(lcNotify)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
