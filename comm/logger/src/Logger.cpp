#include "logger/Logger.h"

namespace kc::Logger {

template <> std::atomic<Log::Level_t> LineLogger::m_ReportingLevel{Log::Info};

} // namespace kc::Logger
