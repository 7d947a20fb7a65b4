# Power history: the snapshot store, date ranges and the
# calculator. Needs no display.
add_library(AmporaHistory STATIC
  APChartInterval.h
  APChartItem.cpp APChartItem.h
  APCsv.cpp APCsv.h
  APChartValue.cpp APChartValue.h
  APDateEnumerator.cpp APDateEnumerator.h
  APDateRange.cpp APDateRange.h
  APHistoryPage.cpp APHistoryPage.h
  APIcu.cpp APIcu.h
  APSnapshot.cpp APSnapshot.h
  APSnapshotCalculator.cpp APSnapshotCalculator.h
  APSnapshotPredicate.cpp APSnapshotPredicate.h
  APSnapshotStore.cpp APSnapshotStore.h
  APWearCalculator.cpp APWearCalculator.h
  MWDateUtilities.cpp MWDateUtilities.h
)
target_include_directories(AmporaHistory PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaHistory
  PUBLIC ampora_common_cfg Qt6::Core AmporaKit AmporaPlatform ICU::uc ICU::i18n
  PRIVATE PkgConfig::SQLITE)

# The recorder, which follows the app's model and sleep and wake.
add_library(AmporaHistoryRecorder STATIC APSnapshotRecorder.cpp APSnapshotRecorder.h)
target_include_directories(AmporaHistoryRecorder PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(AmporaHistoryRecorder PUBLIC ampora_common_cfg Qt6::Core AmporaHistory AmporaModel AmporaSleepWake)
