# Seconds the long tests took in a full run of scripts/ctest.sh (a quiet 8-core
# machine). A test named here runs in a process of its own (see
# cmake/RegisterTestSuites.cmake); a suite named here is one test, of the cost
# given. CTest starts the costliest tests first, so none of them is left
# running alone at the end of a run; after a run its own timings
# (Testing/Temporary/CTestCostData.txt) take the place of these, so a stale
# figure only orders the first run of a fresh build. A name that is not among
# the tests is passed over.
set(brenvik_test_costs
  "StepImportLargest=35"
  "RoughSafety.FixturesPassModesAndEntries=30"
  "StepMeshEstimate=30"
  "CancelAtOperationEnd.EachOperationIsDoneOrHoldsNothing=24"
  "JobFile.FloodsOfSmallValuesOutsideTheModelsBulkAreRefused=6"
  "JobFileRounds.ALargeDrawingWithEveryOutlinePickedOpensRoundAfterRound=20"
  "DrawingPartRings.EveryFamilyPastThePieceBound=24"
  "DrawingPartRings.EveryFamilyAtAnySizeAndTurn=22"
  "JobReopen.EveryKindOfJobWritesTheSameGCodeOnceReopened=25"
  "brenvik.fuzz_svg_import.corpus=22"
  "JobFile.FacesAndPointsBeyondWhatTheFilesSizeHoldsAreRefused=10"
  "ParallelFinishSafety.FixturesToolsAndSettings=25"
  "RoughAllowance.EveryCutterKeepsItsStockToLeaveOnEveryFixture=20"
  "OpWaterlineSafety.FixturesToolsAndLinking=18"
  "PolygonGeometry.OutlineFromCoveredRunsEqualsTheFullRaster=17"
  "GougeJobs.Waterline=17"
  "GougeJobs.RoughingWithoutStockToLeave=17"
  "FinishSafety.PencilAndCompositeOnTheKit=16"
  "GougeJobs.CompositeFinish=15"
  "CutoutSafety.CalculatedAndWrittenSetupsLeaveThePartWhole=15"
  "Toolpath3dSafety.EachCommandsOperationIsSafeOnTheKitsFixtures=11"
  "GougeJobs.Pencil=9.3"
  "GougeJobs.SteepChordsOnATerrainKeepWithinTheTolerance=8.5"
  "gui.OperationValuesReopenGui=60"
  "gui.DrillValuesReopenGui=40"
  "gui.PictureValuesReopenGui=35"
  "gui.DimensionValidatorGui=8.4"
  "GougeJobs.Parallel=8.0"
  "ParallelFinishLongPass.FlatBoxAsLongAsTheLargestStock=12"
  "SafetyKit.AGougeAndARapidThroughMaterialAreCaughtAndDescribed=6.1"
  "gui.MainFrameGui.EveryPanelLinkRunsItsCommand=5.9"
  "gui.UnsavedChangesGui.OpeningOverChangesAsksFirst=5.2"
  "Locales/PostVarTest=5.2"
  "Locales/PostOutsideTextTest=13"
  "Locales/PostArcsAsReadTest=5.0"
  "gui.ImageReliefGui=5.0"
  "gui.MainFrameGui=5.0"
  "ToolpathSim.SweptEnvelopesMatchDenseStampingOfTheProfile=4.7"
  "gui.UnsavedChangesGui.ClosingAJobWithChangesAsksToSaveThem=4.6"
  "SubdivisionReference.LargeRunKeepsEveryEdgeDelaunay=4.4"
  "ClGeometry.DropMatchesAPlainScanOfTheGridInEveryBit=4.2"
  "gui.TriangulateDialogGui.LimitsRefuseWithTheirMessagesAndAcceptTheirOwnValues=4.2"
  "gui.WebDialogsGui.APageHidesAModelessWebViewDialogWithoutDestroyingIt=3.9"
  "gui.JobSetupDialogsGui.TypedMarginsLeftWithTabReachTheStock=3.8"
  "ClContact.AgreesWithASampledReferenceOnRandomFacets=3.4"
  "gui.RegionEditorGui.RegionsClickedOnTheRealViewThenDeletedUndoneAndEnded=3.3"
  "gui.UpdateCheckGui.UntrustedCertificatesAndSilentServersAreFailedConnections=3.3"
  "RoughOutline=3.3"
  "gui.UpdateCheckGui.UnreadableAnswersAreReportedNotSwallowed=3.2"
  "PolylineSimplify=3.2"
  "ClGeometry=3.2"
  "gui.ProgramZeroDialogGui=3.1"
  "gui.OpenModelsGui=3.1"
  "gui.PromptsGui=3.1"
  "ToolpathSim=3.0"
  "gui.UnicodeNamesGui.EveryFileKindOpensAndSavesAndTheSettingsOutliveARestart=3.0"
  "gui.WebDialogsGui.APageEndsAModalWebViewDialogWithOne=3.0"
  "SafetyKit.ARightRasterPassesEveryCheck=2.9"
  "gui.PrefsDialogGui=2.7"
  "StepImport=5"
  "gui.ReliefEditsGui=2.5"
  "gui.EditToolDialogGui=2.5"
  "gui.WebDialogsGui.OnlyAnExactCloseEndsAndOnlyWebAndOwnPagesAreFollowed=2.4"
  "Jobs/InspectGcode=2.3"
  "CutsimOutput=2.3"
  "gui.StartupDialogsGui=2.3"
  "gui.RegionTypeDialogGui=2.3"
  "gui.HoleDialogsGui=2.3"
  "gui.JobSetupDialogsGui=2.2"
  "gui.ProgramZeroLabelGui.EachSetupsZeroIsNamedAsItsProgramUsesItAlsoAfterOpeningTheSavedJob=2.2"
  "gui.InspectGui.TheDialogDrivesDisplaySimulationSavingAndDone=2.2"
  "gui.ViewCanvasGui=2.1"
  "SmoothBitmap=2.1"
  "gui.ButtonDialogGui=2.0"
  "gui.UpdateCheckGui.EqualBuildsGiveTheLatestReleaseMessage=2.0"
  "gui.UnsavedChangesGui.TheJobTypeResetOfADrawingIsUndoneExactly=2.0"
  "gui.LateCancelGui.APressAsTheTopSetupsWindowHandsOverIsHeardWhileShownLive=5"
)

# The sweeps of presses over the progress windows, one command by one door
# to a test (seconds alone on a quiet machine, the unpressed run included).
foreach(door clicked Escape closebox)
  foreach(open drawing stl job step)
    list(APPEND brenvik_test_costs
      "gui.EachOpen/ViewPrepareSweepGui.PressesSweptOverEachWindowsLastFramesAreHonouredWhenShownLive/${open}_${door}=10")
  endforeach()
  foreach(command drawing stl job step calculate)
    list(APPEND brenvik_test_costs
      "gui.EachCommand/LateCancelSweepGui.PressesSweptOverEachWindowsLastFramesAreHonouredWhenShownLive/${command}_${door}=8")
  endforeach()
  list(APPEND brenvik_test_costs
    "gui.EachDoor/FlipJobSweepGui.PressesSweptOverBothSetupsWindowsAreHonouredWhenShownLive/${door}=8"
    "gui.EachDoor/SaveSweepGui.PressesSweptOverTheLastFramesKeepTheOldFileWhenShownLive/${door}=6"
    "gui.EachDoor/SaveRelief3dSweepGui.PressesSweptOverTheLastFramesKeepTheOldFileWhenShownLive/${door}=6"
    "gui.EachDoor/OpenImageSweepGui.PressesSweptOverEitherWindowsLastFramesKeepTheEarlierJobWhenShownLive/${door}=7")
endforeach()
