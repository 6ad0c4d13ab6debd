#include "BrenvikAppLog.h"

#include <chrono>
#include <memory>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "bv/str.h"

namespace {

std::shared_ptr<spdlog::logger>& LogHandle()
{
    static std::shared_ptr<spdlog::logger> logger;
    return logger;
}

}  // namespace

void StartLog(const std::wstring& userDir)
{
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_color_sink_mt>()};
    try {
        sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(ToUtf8(userDir) + kLogFileName, true));
    } catch (const spdlog::spdlog_ex&) {
        // No log file: the program works without one.
    }
    spdlog::init_thread_pool(8192, 1);
    auto logger = std::make_shared<spdlog::async_logger>("multi_sink", sinks.begin(), sinks.end(),
                                                         spdlog::thread_pool(), spdlog::async_overflow_policy::block);
    LogHandle() = logger;
    spdlog::set_default_logger(logger);
    spdlog::flush_every(std::chrono::seconds(3));
    // Lines end with the platform's "\n", the pattern formatter's default.
    spdlog::set_pattern("[%H:%M:%S] [%^ %L %$] [thread %t] %v", spdlog::pattern_time_type::local);
    spdlog::info("App::OnInit() SPDLOG");
    FlushLog();
}

void FlushLog()
{
    if (LogHandle())
        LogHandle()->flush();
}

void StopLog()
{
    if (!LogHandle())
        return;
    // Shutting down drains the queue and closes the file; objects destroyed after
    // this still log, so a console logger takes over the default.
    spdlog::shutdown();
    LogHandle().reset();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("console", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()));
}
