#pragma once

// The general issue classes in one include.
#include "services/ZRTIssueBase.h"
#include "services/ZRTIssueConnectionFailed.h"
#include "services/ZRTIssueDiskPermissionsFailed.h"
#include "services/ZRTIssueMaintenanceMode.h"
#include "services/ZRTIssueNoDiskAccess.h"
#include "services/ZRTIssueNotification.h"
#include "services/ZRTIssueYesNo.h"
