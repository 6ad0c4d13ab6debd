#pragma once
// A command that records the arguments of every run and stands in for the
// command of its name while it lives, so tests see what the program asked for
// without the real command's dialogs.

#include <string>
#include <utility>
#include <vector>

#include "Command.h"
#include "bv/json.h"
#include "command_fixtures.h"

struct Recorder : TestCommand {
    explicit Recorder(std::string name, bool result = true, std::vector<std::string>* order = nullptr)
        : TestCommand(std::move(name), [this, result, order](TestCommand&, json_value& a) {
              args.push_back(a);
              if (order)
                  order->push_back(this->name);
              return result;
          })
    {
        replaced = ReplaceRegisteredCommand(this);
    }
    ~Recorder() override
    {
        if (replaced)
            ReplaceRegisteredCommand(replaced);
    }
    std::vector<json_value> args;
    CCAMCommand* replaced = nullptr;
};
