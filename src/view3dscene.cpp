#include "view3dscene.h"

#include "colorhelpers.h"
#include "inisettings.h"
#include "markeroverlay.h"
#include "pointcloudanomalydetector.h"
#include "settingsdocument.h"
#include "timercleanupcallback.h"

#include <QStringList>
#include <QTimer>
#include <QVTKOpenGLNativeWidget.h>
#include <vtkCamera.h>
#include <vtkCaptionActor2D.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkLine.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTextActor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

// The axes' length as the presets fit the camera to them.
constexpr double kAxesLength = 40.0;
// The camera's view angle, VTK's own, but where a deep cloud is fitted (fitCamera).
constexpr double kViewAngle = 30.0;

// The share of the camera's distance the axes reach: a preset's fitted camera (some 268 m away)
// shows them at their 40 m, and from nearer they shrink with the distance instead of reaching
// past the camera, whose view they would fill with the cone of the axis pointing at it.
constexpr double kAxesShare = 0.15;
// The shaft's radius against the camera's distance, for shafts kAxesLength long.
constexpr double kShaftRadiusPerDistance = 0.0001;
constexpr int kGridHalf = 40;
// A box that came and that no frame has drawn is drawn by the marker timer: half a second after
// it came (before it can expire: the boxes live a second), and no more than once a second while
// object lists keep changing the boxes.
constexpr int64_t kBoxDrawnWithinMs = 500;
constexpr int64_t kMarkerRenderGapMs = 1000;

// Colour components reach 8 bits clamped: the part-hide ramp of a 16-bit intensity (LAS and PCD
// playback) runs far outside 0 to 255, and wrapping would paint those points at random.
unsigned char to8(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

struct Preset {
    double position[3];
    double viewUp[3];
};

// By CameraView.
const Preset kPresets[] = {
    {{0, 5, 0}, {0, 0, 1}},   // Up
    {{0, -5, 0}, {0, 0, -1}}, // Bottom
    {{0, 0, 5}, {0, 1, 0}},   // Front
    {{0, 0, -5}, {0, -1, 0}}, // Back
    {{5, 0, 0}, {0, 1, 0}},   // Left
    {{-5, 0, 0}, {0, 1, 0}},  // Right
    {{0, 0, 1}, {0, 1, 0}},   // Center
};

} // namespace

View3DScene::View3DScene(QVTKOpenGLNativeWidget *view, MyInteractorStyle::SelectCallback onPick, QObject *parent)
    : QObject(parent), view_(view)
{
    randomGen_.seed(uint32_t(std::time(nullptr)));
    markerTimerCallback_ = vtkSmartPointer<TimerCleanupCallback>::New();
    markerTimer_ = new QTimer(this);
    markerTimer_->setSingleShot(true);
    // A box goes when it is due, not up to 5 % later: one wake either way.
    markerTimer_->setTimerType(Qt::PreciseTimer);
    connect(markerTimer_, &QTimer::timeout, this, &View3DScene::onMarkerTimer);
    build(onPick);
}

View3DScene::~View3DScene()
{
    // The view can render once more after the scene is gone.
    renderer_->RemoveObserver(sceneryObserver_);
    cloudRenderer_->RemoveObserver(cloudObserver_);
    // The marker timer must find no overlay once the overlay is gone.
    markerTimer_->stop();
    markerTimerCallback_->setTarget(nullptr);
    markerOverlay_->setOnChange(nullptr);
    delete markerOverlay_;
    markerOverlay_ = nullptr;
}

void View3DScene::build(MyInteractorStyle::SelectCallback onPick)
{
    vtkRenderWindow *window = view_->renderWindow();

    // 1. The cloud: one set of points, cells and colours, refilled in place at every draw.
    cloudPolyData_ = vtkSmartPointer<vtkPolyData>::New();
    cloudPoints_ = vtkSmartPointer<vtkPoints>::New();
    cloudPoints_->SetDataTypeToFloat();
    cloudCells_ = vtkSmartPointer<vtkCellArray>::New();
    cloudOffsets_ = vtkSmartPointer<vtkIdTypeArray>::New();
    cloudConnectivity_ = vtkSmartPointer<vtkIdTypeArray>::New();
    cloudColours_ = vtkSmartPointer<vtkUnsignedCharArray>::New();
    cloudColours_->SetNumberOfComponents(3);
    cloudColours_->SetName("Colors");
    cloudPolyData_->SetPoints(cloudPoints_);
    cloudPolyData_->SetVerts(cloudCells_);
    cloudMapper_ = vtkSmartPointer<vtkPolyDataMapper>::New();
    cloudMapper_->SetInputData(cloudPolyData_);
    cloudActor_ = vtkSmartPointer<vtkActor>::New();
    cloudActor_->SetMapper(cloudMapper_);
    cloudActor_->GetProperty()->SetPointSize(1);
    cloudActor_->GetProperty()->SetColor(0, 1, 0);

    // 2. Axes, their captions at a fixed size whatever the zoom.
    axes_ = vtkSmartPointer<vtkAxesActor>::New();
    axes_->SetTotalLength(kAxesLength, kAxesLength, kAxesLength);
    axes_->SetShaftTypeToCylinder();
    axes_->SetCylinderRadius(0.01);
    axes_->SetConeRadius(0.1);
    for (vtkCaptionActor2D *caption :
         {axes_->GetXAxisCaptionActor2D(), axes_->GetYAxisCaptionActor2D(), axes_->GetZAxisCaptionActor2D()})
        caption->GetTextActor()->SetTextScaleModeToNone();

    // 3. Renderers: the background, the grid and the axes in the first layer, the cloud (and,
    // below, the markers) in the layer over it, both through one camera. Each layer keeps its
    // own depth, so the axes and the grid never hide a point.
    renderer_ = vtkSmartPointer<vtkRenderer>::New();
    cloudRenderer_ = vtkSmartPointer<vtkRenderer>::New();
    cloudRenderer_->SetLayer(1);
    cloudRenderer_->InteractiveOff();
    cloudRenderer_->SetActiveCamera(renderer_->GetActiveCamera());
    // A cloud fitted to the view from its nearest face (fitCamera) may lie ten thousand times
    // nearer than its far end (degrees across, metres deep): the depth range reaches that near.
    for (vtkRenderer *r : {renderer_.GetPointer(), cloudRenderer_.GetPointer()})
        r->SetNearClippingPlaneTolerance(1e-4);
    cloudRenderer_->AddActor(cloudActor_);
    renderer_->AddActor(axes_);
    renderer_->SetBackground(0.1, 0.2, 0.3);
    renderer_->ResetCamera();
    window->SetNumberOfLayers(std::max(window->GetNumberOfLayers(), 2));
    window->AddRenderer(renderer_);
    window->AddRenderer(cloudRenderer_);
    sceneryObserver_ = renderer_->AddObserver(vtkCommand::StartEvent, this, &View3DScene::beforeSceneryRender);
    cloudObserver_ = cloudRenderer_->AddObserver(vtkCommand::StartEvent, this, &View3DScene::beforeCloudRender);

    // 4. Picker and interaction.
    areaPicker_ = vtkSmartPointer<vtkAreaPicker>::New();
    interactorStyle_ = vtkSmartPointer<MyInteractorStyle>::New();
    interactorStyle_->setRenderer(renderer_);
    interactorStyle_->setSelectCallback(onPick);
    vtkRenderWindowInteractor *interactor = window->GetInteractor();
    if (interactor != nullptr) {
        interactor->SetInteractorStyle(interactorStyle_);
        interactor->SetPicker(areaPicker_);
    }

    // 5. Ground grid.
    addGrid();

    // 6 and 7. Background and point size as stored.
    loadStoredLook();

    // 8. Markers.
    markerOverlay_ = new MarkerOverlay(cloudRenderer_);
    markerTimerCallback_->setTarget(markerOverlay_);

    // 9. The markers' purge: a single-shot timer for the next box due, set whenever the boxes
    // change. A repeating timer woke an idle window every second to find nothing to purge.
    markerOverlay_->setOnChange([this] { armMarkerTimer(); });

    // 10. Camera above the origin.
    homeCamera();
}

void View3DScene::homeCamera()
{
    vtkCamera *camera = renderer_->GetActiveCamera();
    camera->SetViewAngle(kViewAngle);
    camera->SetPosition(0, 0, 40);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    updateAxes();
    renderer_->ResetCameraClippingRange();
}

void View3DScene::lookHome()
{
    framed_ = false;
    homeCamera();
    render();
}

// 81 lines along y, then 81 along x.
void View3DScene::addGrid()
{
    gridActors_.clear();
    const auto addLine = [this](double x0, double y0, double x1, double y1) {
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(x0, y0, 0.0);
        points->InsertNextPoint(x1, y1, 0.0);
        vtkNew<vtkLine> line;
        line->GetPointIds()->SetId(0, 0);
        line->GetPointIds()->SetId(1, 1);
        vtkNew<vtkCellArray> lines;
        lines->InsertNextCell(line);
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        poly->SetLines(lines);
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(poly);
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        actor->GetProperty()->SetColor(1, 1, 1);
        actor->GetProperty()->SetLineWidth(1);
        renderer_->AddActor(actor);
        gridActors_.push_back(actor);
    };
    for (int g = -kGridHalf; g <= kGridHalf; ++g)
        addLine(g, -kGridHalf, g, kGridHalf);
    for (int h = -kGridHalf; h <= kGridHalf; ++h)
        addLine(-kGridHalf, h, kGridHalf, h);
}

void View3DScene::loadStoredLook()
{
    // Background: three parts or the default stays; a part that is not a number is 0.
    const QStringList parts = QString::fromStdString(
                                  IniSettings::instance()->get_value("Standard", "Color", "0|0|0", kSettingsDoc))
                                  .split('|', Qt::KeepEmptyParts);
    if (parts.size() == 3)
        renderer_->SetBackground(parts[0].toUShort() / 255.0, parts[1].toUShort() / 255.0, parts[2].toUShort() / 255.0);

    // Point size, as stored (only its low 8 bits).
    const std::string size = IniSettings::instance()->get_value("Standard", "PointSize", "1", kSettingsDoc);
    pointSize_ = uint8_t(std::atoi(size.c_str()) % 256);
    cloudActor_->GetProperty()->SetPointSize(pointSize_);
}

void View3DScene::render()
{
    if (!shown_)
        return;
    view_->renderWindow()->Render();
    view_->update();
}

// ---- frames ----

void View3DScene::replaceCurrentFrame(std::vector<UserPointData> frame)
{
    currentFrame_ = FrameRef::owning(std::move(frame));
    frameFresh_ = true;
}

void View3DScene::replaceCurrentFrame(FrameRef frame)
{
    currentFrame_ = std::move(frame);
    frameFresh_ = true;
}

bool View3DScene::holds(const FrameRef &frame) const
{
    const bool inCloud = frameFresh_ || !frameCounts_.empty();
    return inCloud && !frame.empty() && frame.data() == currentFrame_.data() && frame.size() == currentFrame_.size();
}

void View3DScene::draw()
{
    if (frameFresh_) {
        frameCounts_.push_back(int(currentFrame_.size()));
        accumulatedCloud_.insert(accumulatedCloud_.end(), currentFrame_.begin(), currentFrame_.end());
        frameFresh_ = false;
    }
    // Compared as unsigned: a negative count never trims.
    while (frameCounts_.size() > size_t(uint32_t(framesKept_))) {
        const size_t c = std::min(size_t(std::max(frameCounts_.front(), 0)), accumulatedCloud_.size());
        frameCounts_.pop_front();
        accumulatedCloud_.erase(accumulatedCloud_.begin(), accumulatedCloud_.begin() + ptrdiff_t(c));
    }
    selection_.clear();
    if (!shown_) {
        // Software rendering of a view nobody sees cost the GUI thread a core at 20 scans a
        // second; the selection is all that the others need of this draw.
        collectSelection();
        arraysStale_ = true;
        return;
    }
    if (!partHide_)
        buildPointsRGB(accumulatedCloud_);
    else
        buildPointsRGBA(accumulatedCloud_);
}

void View3DScene::collectSelection()
{
    if (!limits_.enable)
        return;
    for (UserPointData &p : accumulatedCloud_) {
        if (feature_points_inside(limits_, p.x, p.y, p.z)) {
            selection_.push_back(p);
            p.selected = 1;
        }
    }
}

void View3DScene::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    markerOverlay_->setRenderHeld(!shown);
    if (!shown)
        return;
    // What the hidden draws, switches and camera moves left unrendered, shown at once: the
    // latest cloud in the arrays, the selection as the last draw made it.
    if (arraysStale_)
        catchUpArrays(); // renders
    else
        render();
}

void View3DScene::catchUpArrays()
{
    if (!arraysStale_)
        return;
    arraysStale_ = false;
    fillCloud(accumulatedCloud_, partHide_, false);
}

void View3DScene::buildPointsRGB(const std::vector<UserPointData> &cloud)
{
    fillCloud(cloud, false);
}

void View3DScene::buildPointsRGBA(const std::vector<UserPointData> &cloud)
{
    fillCloud(cloud, true);
}

void View3DScene::fillCloud(const std::vector<UserPointData> &cloud, bool partHideColours, bool collect)
{
    const vtkIdType n = vtkIdType(cloud.size());
    const int components = partHideColours ? 4 : 3;

    // The same arrays every time, resized: the pipeline behind them stays as it is.
    cloudPoints_->SetNumberOfPoints(n);
    float *xyz = static_cast<float *>(cloudPoints_->GetVoidPointer(0));
    cloudColours_->SetNumberOfComponents(components);
    cloudColours_->SetNumberOfTuples(n);
    unsigned char *rgba = cloudColours_->GetPointer(0);
    if (cloudConnectivity_->GetNumberOfValues() != n) {
        cloudOffsets_->SetNumberOfValues(n + 1);
        cloudConnectivity_->SetNumberOfValues(n);
        vtkIdType *offsets = cloudOffsets_->GetPointer(0);
        vtkIdType *ids = cloudConnectivity_->GetPointer(0);
        for (vtkIdType i = 0; i < n; ++i) {
            offsets[i] = i;
            ids[i] = i;
        }
        offsets[n] = n;
    }
    cloudCells_->SetData(cloudOffsets_, cloudConnectivity_);

    float lo = 255.0f, hi = 0.0f;
    if (!partHideColours) {
        for (const UserPointData &p : cloud) {
            lo = std::min(lo, float(p.intensity));
            hi = std::max(hi, float(p.intensity));
        }
    }
    const bool limited = limits_.enable;
    for (vtkIdType i = 0; i < n; ++i) {
        const UserPointData &p = cloud[size_t(i)];
        double colour[3];
        if (partHideColours)
            value_to_rgb(p.intensity, colour);
        else if (colourful_)
            value_to_hue_rgb(lo, hi, p.intensity, colour);
        else
            value_to_hue_rgb(0, 255, p.intensity, colour);
        xyz[3 * i] = p.x;
        xyz[3 * i + 1] = p.y;
        xyz[3 * i + 2] = p.z;
        unsigned char *c = rgba + components * i;
        c[0] = to8(colour[0]);
        c[1] = to8(colour[1]);
        c[2] = to8(colour[2]);
        if (partHideColours)
            c[3] = 255;
        if (limited) {
            if (feature_points_inside(limits_, p.x, p.y, p.z)) {
                if (collect) {
                    selection_.push_back(p);
                    accumulatedCloud_[size_t(i)].selected = 1;
                }
                if (!partHideColours)
                    c[0] = c[1] = c[2] = 255;
            } else if (partHideColours) {
                c[0] = c[1] = c[2] = c[3] = 0;
            }
        }
    }

    cloudPoints_->Modified();
    cloudColours_->Modified();
    cloudCells_->Modified();
    cloudPolyData_->SetPoints(cloudPoints_);
    cloudPolyData_->SetVerts(cloudCells_);
    cloudPolyData_->GetPointData()->SetScalars(cloudColours_);
    cloudPolyData_->Modified();
    interactorStyle_->setPolyData(cloudPolyData_);

    axes_->AxisLabelsOn();
    updateAxes();
    render();
}

void View3DScene::clearView()
{
    emptyView();
    render();
}

bool View3DScene::emptyView()
{
    const bool held = cloudPoints_->GetNumberOfPoints() > 0;
    arraysStale_ = false; // the drawn cloud is meant to be empty now
    cloudPoints_->SetNumberOfPoints(0);
    cloudColours_->SetNumberOfTuples(0);
    cloudOffsets_->SetNumberOfValues(1);
    cloudOffsets_->SetValue(0, 0);
    cloudConnectivity_->SetNumberOfValues(0);
    cloudCells_->SetData(cloudOffsets_, cloudConnectivity_);
    cloudPoints_->Modified();
    cloudCells_->Modified();
    cloudColours_->Modified();
    cloudPolyData_->Modified();
    interactorStyle_->setPolyData(cloudPolyData_);
    return held;
}

void View3DScene::clear()
{
    clearView();
    accumulatedCloud_.clear();
    frameCounts_.clear();
}

void View3DScene::clearUndrawn()
{
    emptyView();
    accumulatedCloud_.clear();
    frameCounts_.clear();
}

void View3DScene::resetFrames()
{
    currentFrame_ = FrameRef();
    frameFresh_ = false;
    selection_.clear();
    accumulatedCloud_.clear();
    frameCounts_.clear();
}

// ---- the selection ----

void View3DScene::pick(vtkIdTypeArray *ids)
{
    selection_.clear();
    const vtkIdType n = ids != nullptr ? ids->GetNumberOfValues() : 0;
    for (vtkIdType k = 0; k < n; ++k) {
        const vtkIdType id = ids->GetValue(k);
        // The cloud the pick ran on is the one last drawn; an id past the cloud is none of ours.
        if (id >= 0 && size_t(id) < accumulatedCloud_.size())
            selection_.push_back(accumulatedCloud_[size_t(id)]);
    }
    frameCounts_.assign(1, int(accumulatedCloud_.size()));
}

void View3DScene::setCircling(bool on)
{
    circling_ = on;
    interactorStyle_->setCircleEnable(on);
}

// ---- camera, axes, grid ----

namespace {

// Where a cloud lies, without the few points that lie far from the rest of it (a failed return
// at the origin beside a survey kilometres out): the camera fits the survey, which the same
// rule kept at its own millimetres, rather than showing it as a speck beside the stray. A
// sensor's cloud has no such point: its bounds are all of it. `at(i, k)` is point i's
// coordinate on axis k.
template <typename At> bool boundsWithoutStrays(size_t n, const At &at, double bounds[6])
{
    CloudExtent full;
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            full.add(k, at(i, k));
    const CloudExtent e = cloud_extent(n, at, full);
    for (int k = 0; k < 3; ++k) {
        if (e.empty(k))
            return false;
        bounds[2 * k] = e.lo[k];
        bounds[2 * k + 1] = e.hi[k];
    }
    return true;
}

template <typename Cloud> bool boundsWithoutStrays(const Cloud &cloud, double bounds[6])
{
    return boundsWithoutStrays(
        cloud.size(),
        [&cloud](size_t i, int k) {
            const UserPointData &p = cloud[i];
            return double(k == 0 ? p.x : k == 1 ? p.y : p.z);
        },
        bounds);
}

} // namespace

void View3DScene::cameraPreset(const double position[3], const double viewUp[3])
{
    vtkCamera *camera = renderer_->GetActiveCamera();
    camera->SetPosition(position[0], position[1], position[2]);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(viewUp[0], viewUp[1], viewUp[2]);
    // Fitted to what both layers show, the axes at their full length: they follow the camera
    // afterwards, so the size they have now cannot be what decides where it stands.
    axes_->SetTotalLength(kAxesLength, kAxesLength, kAxesLength);
    // The camera fits the latest cloud, also when a hidden view's draws left the arrays behind.
    catchUpArrays();
    // The cloud alone when there is one: fitted to the grid and the axes as well, a cloud that
    // lies away from them became a dot beside them.
    double bounds[6];
    if (!boundsWithoutStrays(accumulatedCloud_, bounds))
        renderer_->ComputeVisiblePropBounds(bounds);
    if (vtkMath::AreBoundsInitialized(bounds))
        fitCamera(bounds);
    updateAxes();
    if (shown_)
        view_->renderWindow()->Render();
}

void View3DScene::lookFrom(CameraView view)
{
    const Preset &p = kPresets[int(view)];
    cameraPreset(p.position, p.viewUp);
}

namespace {

// Points of a frame looked at: a file of millions is judged by a sample spread over it.
constexpr size_t kInViewSample = 100000;

size_t sampleStep(size_t n)
{
    return std::max<size_t>(1, n / kInViewSample);
}

} // namespace

bool View3DScene::currentFrameInView() const
{
    const size_t n = currentFrame_.size();
    if (n == 0)
        return false;
    int *size = renderer_->GetSize();
    const double aspect = size[1] > 0 ? double(size[0]) / double(size[1]) : 1.0;
    double planes[24];
    renderer_->GetActiveCamera()->GetFrustumPlanes(aspect, planes);
    const size_t step = sampleStep(n);
    for (size_t i = 0; i < n; i += step) {
        const UserPointData &p = currentFrame_[i];
        bool inside = true;
        // The planes' normals point inwards.
        for (int k = 0; k < 6 && inside; ++k)
            inside = planes[4 * k] * p.x + planes[4 * k + 1] * p.y + planes[4 * k + 2] * p.z + planes[4 * k + 3] >= 0.0;
        if (inside)
            return true;
    }
    return false;
}

void View3DScene::frameCurrentCloud()
{
    double bounds[6];
    if (!boundsWithoutStrays(currentFrame_, bounds))
        return;
    // The fit keeps the camera's direction and its up: it moves the focal point to the cloud's
    // middle and the camera back along the same line until the cloud fits.
    fitCamera(bounds);
    updateAxes();
    render();
    framed_ = true;
    framedPose_ = cameraPose();
}

// A cloud of degrees is a hundredth of a unit across and a hundred metres deep: fitted by the
// sphere around it (as VTK's reset does), it is a dot seen from above. The box is fitted as the
// view sees it, its nearest face filling the view; and a cloud of a single point, or none wide,
// at a distance that still shows it. Where the box is deep beside its width (that survey seen
// from above), the camera stands back four times its depth and narrows its angle to fit: seen
// from nearer, its farther points shrank to a dot beside the near ones.
void View3DScene::fitCamera(const double bounds[6])
{
    vtkCamera *camera = renderer_->GetActiveCamera();
    double direction[3], up[3], right[3];
    camera->GetDirectionOfProjection(direction);
    camera->GetViewUp(up);
    vtkMath::Cross(direction, up, right);
    vtkMath::Normalize(right);
    vtkMath::Cross(right, direction, up);
    vtkMath::Normalize(up);
    const double centre[3] = {(bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, (bounds[4] + bounds[5]) / 2};
    double across = 0.0, high = 0.0, deep = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const double d[3] = {bounds[corner & 1] - centre[0], bounds[2 + ((corner >> 1) & 1)] - centre[1],
                             bounds[4 + ((corner >> 2) & 1)] - centre[2]};
        across = std::max(across, std::fabs(vtkMath::Dot(d, right)));
        high = std::max(high, std::fabs(vtkMath::Dot(d, up)));
        deep = std::max(deep, std::fabs(vtkMath::Dot(d, direction)));
    }
    const int *size = renderer_->GetSize();
    const double aspect = size[0] > 0 && size[1] > 0 ? double(size[0]) / double(size[1]) : 1.0;
    double half = std::max(high, across / aspect);
    if (!(half > 0.0))
        half = deep > 0.0 ? deep : 1.0;
    // A little room around the cloud, as the reset leaves.
    half *= 1.05;
    const double tangent = std::tan(vtkMath::RadiansFromDegrees(kViewAngle) / 2);
    double near = half / tangent;
    double angle = kViewAngle;
    if (near < 4.0 * deep) {
        near = 4.0 * deep;
        angle = vtkMath::DegreesFromRadians(2.0 * std::atan(half / near));
    }
    const double distance = near + deep;
    camera->SetViewAngle(angle);
    camera->SetFocalPoint(centre);
    camera->SetPosition(centre[0] - direction[0] * distance, centre[1] - direction[1] * distance,
                        centre[2] - direction[2] * distance);
    camera->SetViewUp(up);
    camera->SetParallelScale(half);
    renderer_->ResetCameraClippingRange(bounds);
}

bool View3DScene::CameraPose::operator==(const CameraPose &o) const
{
    for (int c = 0; c < 3; ++c)
        if (position[c] != o.position[c] || focal[c] != o.focal[c] || up[c] != o.up[c])
            return false;
    return angle == o.angle && scale == o.scale;
}

View3DScene::CameraPose View3DScene::cameraPose() const
{
    vtkCamera *camera = renderer_->GetActiveCamera();
    CameraPose p;
    camera->GetPosition(p.position);
    camera->GetFocalPoint(p.focal);
    camera->GetViewUp(p.up);
    p.angle = camera->GetViewAngle();
    p.scale = camera->GetParallelScale();
    return p;
}

bool View3DScene::cameraAsFramed() const
{
    return framed_ && cameraPose() == framedPose_;
}

void View3DScene::rotate(Axis axis)
{
    vtkCamera *camera = renderer_->GetActiveCamera();
    switch (axis) {
    case Axis::X:
        camera->Elevation(90);
        camera->OrthogonalizeViewUp();
        renderer_->ResetCameraClippingRange();
        break;
    case Axis::Y:
        camera->Azimuth(90);
        break;
    case Axis::Z:
        camera->Roll(90);
        break;
    }
    render();
}

void View3DScene::setAxesVisible(bool visible)
{
    if (visible)
        renderer_->AddActor(axes_);
    else
        renderer_->RemoveActor(axes_);
    render();
}

void View3DScene::setGridVisible(bool visible)
{
    for (const auto &line : gridActors_) {
        if (visible)
            renderer_->AddActor(line);
        else
            renderer_->RemoveActor(line);
    }
    render();
}

double View3DScene::cameraDistance() const
{
    // As far as a camera of the usual angle would stand to see as much: a deep cloud's narrow
    // view (fitCamera) takes axes as small as what it shows.
    vtkCamera *camera = renderer_->GetActiveCamera();
    const double narrowing = std::tan(vtkMath::RadiansFromDegrees(camera->GetViewAngle()) / 2)
                             / std::tan(vtkMath::RadiansFromDegrees(kViewAngle) / 2);
    return camera->GetDistance() * narrowing;
}

void View3DScene::updateAxes()
{
    const double d = cameraDistance();
    const double length = kAxesShare * d;
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    axes_->SetTotalLength(length, length, length);
    // The radius is relative to the shaft's length: scaled so the shaft is as thick as a
    // kAxesLength shaft of radius kShaftRadiusPerDistance x d would be.
    axes_->SetCylinderRadius(kShaftRadiusPerDistance * d * kAxesLength / length);
}

void View3DScene::beforeSceneryRender()
{
    updateAxes();
    renderer_->ResetCameraClippingRange();
}

void View3DScene::beforeCloudRender()
{
    cloudRenderer_->ResetCameraClippingRange();
    nearEnoughForTheBulk();
    // Whoever renders (a draw, the camera, a switch, an expose) draws the boxes as they stand.
    if (markerOverlay_ != nullptr)
        markerOverlay_->noteRendered();
    lastRender_.start();
}

// The depth range fitted to a stray far behind the cloud begins so far out that the cloud itself
// lies before it, and is not drawn: the range begins where the cloud without its strays does,
// and still reaches the strays. A cloud narrower than a stray's distance has none, and costs
// nothing here; a wide one is judged once each time its points change.
void View3DScene::nearEnoughForTheBulk()
{
    double all[6];
    cloudActor_->GetBounds(all);
    if (!vtkMath::AreBoundsInitialized(all))
        return;
    bool wide = false;
    for (int k = 0; k < 3; ++k)
        wide = wide || all[2 * k + 1] - all[2 * k] > POINT_SHIFT_STRAY_M;
    if (!wide)
        return;
    if (bulkBoundsTime_ != cloudPoints_->GetMTime()) {
        bulkBoundsTime_ = cloudPoints_->GetMTime();
        const float *xyz = static_cast<const float *>(cloudPoints_->GetVoidPointer(0));
        const auto at = [xyz](size_t i, int k) { return double(xyz[3 * i + size_t(k)]); };
        hasBulkBounds_ = boundsWithoutStrays(size_t(cloudPoints_->GetNumberOfPoints()), at, bulkBounds_);
    }
    if (!hasBulkBounds_)
        return;
    vtkCamera *camera = renderer_->GetActiveCamera();
    double range[2];
    camera->GetClippingRange(range);
    cloudRenderer_->ResetCameraClippingRange(bulkBounds_);
    double bulk[2];
    camera->GetClippingRange(bulk);
    camera->SetClippingRange(std::min(range[0], bulk[0]), std::max(range[1], bulk[1]));
}

// ---- point size and background ----

void View3DScene::setPointSize(uint8_t size)
{
    pointSize_ = size;
    cloudActor_->GetProperty()->SetPointSize(pointSize_);
    emit pointSizeChanged(pointSize_);
    // Shown at once: nothing else renders an idle view.
    render();
}

void View3DScene::logPointSize()
{
    emit logLine(msg_type_text(MSG_WARM), tr("point size set:%1").arg(pointSize_));
    IniSettings::instance()->set_value("Standard", "PointSize", std::to_string(pointSize_), kSettingsDoc);
}

void View3DScene::zoomIn()
{
    if (pointSize_ > 1)
        setPointSize(uint8_t(pointSize_ - 1));
    logPointSize();
}

void View3DScene::zoomOut()
{
    if (pointSize_ < 5)
        setPointSize(uint8_t(pointSize_ + 1));
    logPointSize();
}

void View3DScene::setBackground(const QColor &colour)
{
    backgroundColour_ = colour;
    renderer_->SetBackground(colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0);
    render();
    IniSettings::instance()->set_value(
        "Standard", "Color", QString("%1|%2|%3").arg(colour.red()).arg(colour.green()).arg(colour.blue()).toStdString(),
        kSettingsDoc);
}

// ---- tracked objects ----

void View3DScene::armMarkerTimer()
{
    int64_t due = markerOverlay_->msToNextExpiry();
    if (markerOverlay_->renderOwed()) {
        const int64_t sinceRender = lastRender_.isValid() ? lastRender_.elapsed() : kMarkerRenderGapMs;
        const int64_t drawn = std::max(kBoxDrawnWithinMs, kMarkerRenderGapMs - sinceRender);
        due = due < 0 ? drawn : std::min(due, drawn);
    }
    if (due < 0) {
        markerTimer_->stop();
        return;
    }
    // Set already for as soon or sooner: an object list that moves its boxes ten times a second
    // leaves it running.
    if (markerTimer_->isActive() && markerTimer_->remainingTime() <= due)
        return;
    markerTimer_->start(int(std::min<int64_t>(due, std::numeric_limits<int>::max())));
}

void View3DScene::onMarkerTimer()
{
    // Purges and renders when the boxes on the screen are not the stored ones; then set afresh
    // for what is left (what the purge removed may have set it meanwhile).
    markerTimerCallback_->Execute(nullptr, vtkCommand::TimerEvent, nullptr);
    markerTimer_->stop();
    armMarkerTimer();
}

void View3DScene::updateMarkers(const std::vector<TrackedObject> &objects, bool visible)
{
    markerOverlay_->clear();
    if (!visible)
        return;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const TrackedObject &o : objects) {
        const double centre[3] = {o.center_x, o.center_y, o.center_z};
        const double size[3] = {o.length, o.width, o.height};
        if (markerOverlay_->find(o.id).id != -999) {
            // The same id twice in one list: the later record moves the box.
            markerOverlay_->updatePose(o.id, centre, size);
            continue;
        }
        double colour[3];
        for (double &c : colour)
            c = unit(randomGen_);
        const PointCloudAnomalyDetector *detector = PointCloudAnomalyDetector::GetInstance();
        const std::string name = detector != nullptr ? detector->GetModelName(o.class_index) : "unknown";
        markerOverlay_->add(o.id, 0, name, centre, size, colour, 2.0, 20, true, true, 1.0f);
    }
}
