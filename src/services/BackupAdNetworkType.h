// Which member of the backup pair is tried first when neither mediation network can show.
#pragma once

namespace TORVALE {

enum class BackupAdNetworkType : int { VideoAds = 0, Admob = 1 };

}  // namespace TORVALE
