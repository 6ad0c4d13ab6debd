#pragma once
// The cutting data of one stock material. Every number is inch-based (the JSON form
// says so with "isMM" false); the feeds-and-speeds calculation converts.

#include <string>

class json_value;

class MaterialDefinition {
public:
    MaterialDefinition() = default;  // 6061 aluminium, no description or uuid
    // desc is "group - name" (name alone for an empty group); the uuid follows from
    // desc, so a table material keeps its identity in every run.
    MaterialDefinition(const std::string& group, const std::string& name, double chipload,
                       double sfm, double power, double maxdoc, double finishAllowance,
                       double plungeConstant);

    // Mode 1 reads the record from the object, any other mode writes it. A read
    // handles every member even after a failure; a member that fails leaves its
    // field as it was, and the result is true only when all were read.
    static bool Bind(json_value& value, int mode, MaterialDefinition& material);

    std::string name = "6061";
    std::string group = "Aluminum";
    std::string desc;
    std::string uuid;
    double chipload = 0.05;         // inch per tooth for a 0.125 inch cutter
    double sfm = 300;               // surface feet per minute
    double power = 700;             // watts per cubic inch per minute removed
    double maxdoc = 5;              // depth limit in tool diameters; 0 or less: none
    double finishAllowance = 0.05;  // inch left by roughing
    double plungeConstant = 4;      // plunge rate = feed rate / (flutes * this)
};
