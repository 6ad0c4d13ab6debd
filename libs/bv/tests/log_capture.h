/*
 * Puts a trace-level logger with an in-memory sink in place as spdlog's default, and hands the
 * former default back on destruction, so that a test can read what was logged in between.
 */
#pragma once
// Routes the default spdlog logger into a string for the life of the object.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>

class LogCapture {
public:
    LogCapture() : previous_(spdlog::default_logger()), sink_(std::make_shared<Sink>())
    {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }

    // Every message so far, one a line.
    std::string Text() { return sink_->Text(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::string Text()
        {
            // The base sink holds this same mutex while it calls sink_it_, so a reader never meets
            // a half-written line.
            std::lock_guard<std::mutex> guard(mutex_);
            return text_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            // The raw payload is stored, without the time or level a pattern would add.
            text_.append(msg.payload.data(), msg.payload.size());
            text_ += '\n';
        }
        void flush_() override {}

    private:
        std::string text_;
    };

    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<Sink> sink_;
};
