#pragma once
// The tests of the machine commands start each from an empty list of the
// user's machines and leave none behind, nor a scripted answer.

#include "Brenvik.h"
#include "app_test_support.h"
#include "modal_hook.h"

class MachineListTest : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        ModalRecorder::Get().Reset();
        CBrenvik::GetInstance().DeleteMachine("");  // forget the list of an earlier test's home
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        CBrenvik::GetInstance().DeleteMachine("");
        AppTest::TearDown();
    }
};
