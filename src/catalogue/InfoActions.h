#pragma once
// The schema change actions the information windows start (add and drop a column,
// add indexes, drop an index). They belong to the table design; start-up installs
// them with the data modules. A button whose action is not installed is disabled.

#include <QString>
#include <functional>

struct InfoWindowActions {
    std::function<void(const QString& table)> AddColumn;
    std::function<void()> DropColumn;
    std::function<void()> AddIndexes;
    std::function<void()> DropIndex;
};
InfoWindowActions& InfoActions();
