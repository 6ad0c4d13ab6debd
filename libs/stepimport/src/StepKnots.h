#pragma once
// B-spline knots past any parameter, found in a file's entities before they
// become shapes.

#include <Standard_Handle.hxx>

#include <functional>
#include <optional>
#include <string>

class StepData_StepModel;

// The first B-spline curve or surface of the model with a knot the library
// takes for infinite (or one that is not a number), in words for the user;
// none when every knot can be a parameter or when `going` says stop.
std::optional<std::string> FindKnotsPastParameters(const Handle(StepData_StepModel) & model,
                                                   const std::function<bool()>& going);
