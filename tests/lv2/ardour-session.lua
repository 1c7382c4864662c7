-- Ardour's own session code on the built plug-ins, as a user's session uses
-- them: each on a track of its width, its knobs set and Decay automated, the
-- transport rolled, the session saved ("create") and opened again in a new
-- process ("reload"); and, in a session of their own, the factory presets as
-- Ardour's preset list offers them, each plug-in added with one and switched
-- to another ("presets").
--   ardour7-lua ardour-session.lua create|reload|presets SESSION-DIR STEREO-URI MONO-URI PRESET-TABLE
local phase, dir, stereo_uri, mono_uri, preset_table = arg[1], arg[2], arg[3], arg[4], arg[5]

local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write("FAIL: " .. what .. "\n")
  end
  return ok
end
local function near(a, b) return math.abs(a - b) < 1e-6 end

local plugins = {
  { uri = stereo_uri, track = "Stereo", channels = 2 },
  { uri = mono_uri, track = "Mono", channels = 1 },
}

-- The control ports as the Turtle declares them. Ardour lists the host's
-- bypass (lv2:enabled) too, and drives it from its own processor switch.
local controls = {
  { label = "Decay", normal = 0.5, toggled = false },
  { label = "Tone", normal = 0.6, toggled = false },
  { label = "Level", normal = 0.5, toggled = false },
  { label = "Bypass", normal = 0, toggled = true },
  { label = "Enabled", normal = 1, toggled = true },
}
local decay, enabled = 0, 4
-- Knobs set by hand and left unautomated, away from their defaults, so that
-- the reopened session shows whether they were kept.
local kept = { [1] = 0.3, [2] = 0.25, [3] = 1 }
-- Decay's automation: 0.2 at the start, rising to 0.9 a quarter second in
-- (at 48 kHz), then held.
local points = { { 0, 0.2 }, { 12000, 0.9 } }
local midway, midway_value = 6000, 0.55

-- Ardour's threads apply values and locates: wait for what must follow, up
-- to two seconds, then judge what is there.
local function settle(holds)
  for _ = 1, 200 do
    if holds() then return true end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return holds()
end

local function control(p, n)
  return p.insert:to_automatable():automation_control(
    Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, n), false)
end
-- The value in the port the plug-in reads, and the one Ardour's control holds.
local function port(p, n) return (ARDOUR.LuaAPI.get_processor_param(p.proc, n, false)) end
local function reads(p, n, value)
  return near(port(p, n), value) and near(control(p, n):get_value(), value)
end
local function expect_value(p, n, value, when)
  check(settle(function() return reads(p, n, value) end),
    string.format("%s %s %s: port %s, control %s, not %s", p.track, controls[n + 1].label, when,
      port(p, n), control(p, n):get_value(), value))
end

local function locate(sample)
  Session:request_locate(sample, false, ARDOUR.LocateTransportDisposition.MustStop,
    ARDOUR.TransportRequestSource.TRS_UI)
  check(settle(function() return Session:transport_sample() == sample end), "locate to " .. sample)
end
-- Stopped at a point between the automation's two, the value is the line's.
local function expect_automation_plays(when)
  locate(midway)
  for _, p in ipairs(plugins) do expect_value(p, decay, midway_value, "at " .. midway .. " " .. when) end
end

local function describe(p)
  local plug = p.insert:plugin(0)
  check(p.insert:get_count() == 1, p.track .. ": " .. p.insert:get_count() .. " instances")
  check(p.insert:input_streams():n_audio() == p.channels and p.insert:output_streams():n_audio() == p.channels,
    p.track .. ": configured " .. p.insert:input_streams():n_audio() .. " in, "
      .. p.insert:output_streams():n_audio() .. " out")
  local n, audio_in, audio_out = 0, 0, 0
  for j = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_audio(j) then
      if plug:parameter_is_input(j) then audio_in = audio_in + 1 else audio_out = audio_out + 1 end
    elseif plug:parameter_is_control(j) and plug:parameter_is_input(j) then
      local want = controls[n + 1]
      local _, pd = plug:get_parameter_descriptor(j, ARDOUR.ParameterDescriptor())
      pd = pd[2]
      if check(want, p.track .. ": an unexpected control " .. plug:parameter_label(j)) then
        check(plug:parameter_label(j) == want.label and pd.lower == 0 and pd.upper == 1
          and near(pd.normal, want.normal) and pd.toggled == want.toggled,
          string.format("%s control %d: %s %s..%s default %s toggled %s, not %s 0..1 default %s toggled %s",
            p.track, n, plug:parameter_label(j), pd.lower, pd.upper, pd.normal, pd.toggled,
            want.label, want.normal, want.toggled))
        expect_value(p, n, want.normal, "at first")
      end
      n = n + 1
    end
  end
  check(n == #controls, p.track .. ": " .. n .. " control inputs")
  check(audio_in == p.channels and audio_out == p.channels,
    p.track .. ": " .. audio_in .. " audio inputs, " .. audio_out .. " outputs")
end

local function set_knobs(p)
  check(ARDOUR.LuaAPI.set_processor_param(p.proc, decay, 0.8), p.track .. ": Decay refused 0.8")
  expect_value(p, decay, 0.8, "set by hand")
  for n, value in pairs(kept) do
    ARDOUR.LuaAPI.set_processor_param(p.proc, n, value)
    expect_value(p, n, value, "set by hand")
  end
  -- Ardour's own bypass switches the plug-in's enabled port, not its processing.
  p.insert:enable(false)
  expect_value(p, enabled, 0, "with Ardour's bypass on")
  check(p.insert:active(), p.track .. ": deactivated by Ardour's bypass")
  p.insert:enable(true)
  expect_value(p, enabled, 1, "with Ardour's bypass off")
end

local function automate(p)
  local list = control(p, decay):alist()
  for _, point in ipairs(points) do list:add(Temporal.timepos_t(point[1]), point[2], false, false) end
  control(p, decay):set_automation_state(ARDOUR.AutoState.Play)
end

local function expect_automation(p, when)
  local state = control(p, decay):automation_state()
  check(state == ARDOUR.AutoState.Play, p.track .. " Decay's automation state " .. when .. ": " .. state)
  local got = {}
  for e in control(p, decay):alist():events():iter() do got[#got + 1] = e end
  local same = #got == #points
  for i, point in ipairs(points) do
    same = same and got[i].when:samples() == point[1] and near(got[i].value, point[2])
  end
  check(same, p.track .. " Decay's automation " .. when .. ": " .. #got .. " points, not the two set")
end

-- Rolled past the last point, the value is the last point's, in the port too.
local function roll_through()
  locate(0)
  for _, p in ipairs(plugins) do expect_value(p, decay, points[1][2], "at 0") end
  local past = 2 * points[#points][1]
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  check(settle(function() return Session:transport_sample() > past end), "transport rolled past " .. past)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  check(settle(function() return not Session:transport_rolling() end), "transport stopped")
  for _, p in ipairs(plugins) do expect_value(p, decay, points[#points][2], "after rolling") end
end

local function find_insert(p)
  p.proc = p.route:nth_plugin(0)
  check(not p.proc:isnil(), p.track .. ": no plug-in")
  p.insert = p.proc:to_insert()
  local id = p.insert:plugin(0):unique_id()
  check(id == p.uri, p.track .. ": holds " .. id)
end

-- The presets' table: key | name | decay | tone | level, in its order.
local function factory_presets()
  local presets = {}
  for line in io.lines(preset_table) do
    local key, name, d, t, l = line:match("^([%w-]+) *| *([^|]-) *| *([%d.]+) *| *([%d.]+) *| *([%d.]+) *$")
    if key then
      presets[#presets + 1] = { key = key, name = name, values = { tonumber(d), tonumber(t), tonumber(l), 0 } }
    end
  end
  return presets
end

local function expect_preset_values(p, preset, when)
  for n, value in ipairs(preset.values) do
    check(settle(function() return math.abs(port(p, n - 1) - value) < 1e-6 end),
      string.format("%s %s %s: port %s, not %s", p.track, controls[n].label, when, port(p, n - 1), value))
  end
end

local function check_presets()
  local presets = factory_presets()
  check(#presets > 1, "no presets read from " .. tostring(preset_table))
  for _, p in ipairs(plugins) do
    -- Ardour's list, sorted by label as its menu shows them.
    local listed, wanted = {}, {}
    for record in ARDOUR.LuaAPI.new_plugin_info(p.uri, ARDOUR.PluginType.LV2):get_presets(false):iter() do
      listed[#listed + 1] = record.label .. " <" .. record.uri .. ">"
    end
    for _, preset in ipairs(presets) do wanted[#wanted + 1] = preset.name .. " <" .. p.uri .. "/presets/" .. preset.key .. ">" end
    table.sort(listed)
    table.sort(wanted)
    check(table.concat(listed, ", ") == table.concat(wanted, ", "),
      p.track .. ": Ardour lists the presets " .. table.concat(listed, ", "))

    local first, second = presets[1], presets[#presets]
    local tracks = Session:new_audio_track(p.channels, 2, nil, 1, p.track,
      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    if not check(tracks:size() == 1, p.track .. " track not made") then return end
    p.route = tracks:front()
    local proc = ARDOUR.LuaAPI.new_plugin(Session, p.uri, ARDOUR.PluginType.LV2, first.name)
    if not check(not proc:isnil(), "Ardour has no plug-in " .. p.uri) then return end
    check(p.route:add_processor_by_index(proc, 0, nil, true) == 0, p.track .. ": plug-in not inserted")
    find_insert(p)
    local plug = p.insert:plugin(0)
    check(plug:last_preset().label == first.name, p.track .. ": added with the preset " .. plug:last_preset().label)
    expect_preset_values(p, first, "added with " .. first.name)
    local record = plug:preset_by_label(second.name)
    check(record and plug:load_preset(record), p.track .. ": " .. second.name .. " not loaded")
    expect_preset_values(p, second, "switched to " .. second.name)
  end
end

local function run()
  if not check(not AudioEngine:set_backend("None (Dummy)", "", ""):isnil(), "no dummy audio backend") then return end
  if phase == "create" then
    if not check(create_session(dir, "kr9", 48000), "session not created in " .. dir) then return end
    for _, p in ipairs(plugins) do
      local tracks = Session:new_audio_track(p.channels, 2, nil, 1, p.track,
        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
      if not check(tracks:size() == 1, p.track .. " track not made") then return end
      p.route = tracks:front()
      local proc = ARDOUR.LuaAPI.new_plugin(Session, p.uri, ARDOUR.PluginType.LV2, "")
      if not check(not proc:isnil(), "Ardour has no plug-in " .. p.uri) then return end
      check(p.route:add_processor_by_index(proc, 0, nil, true) == 0, p.track .. ": plug-in not inserted")
      find_insert(p)
      describe(p)
      set_knobs(p)
      automate(p)
      expect_automation(p, "as set")
    end
    expect_automation_plays("as set")
    roll_through()
    check(Session:save_state("", false, false, false, false, false) == 0, "session not saved")
  elseif phase == "presets" then
    if not check(create_session(dir, "kr9", 48000), "session not created in " .. dir) then return end
    check_presets()
  elseif phase == "reload" then
    if not check(load_session(dir, "kr9"), "session not loaded from " .. dir) then return end
    for _, p in ipairs(plugins) do
      p.route = Session:route_by_name(p.track)
      if not check(not p.route:isnil(), p.track .. " track lost") then return end
      find_insert(p)
      for n, value in pairs(kept) do expect_value(p, n, value, "reloaded") end
      expect_value(p, enabled, 1, "reloaded")
      expect_automation(p, "reloaded")
    end
    expect_automation_plays("reloaded")
  else
    check(false, "unknown phase " .. tostring(phase))
  end
end

run()
if Session then close_session() end
if failures > 0 then error(phase .. ": " .. failures .. " checks failed") end
print(phase .. ": every check held")
-- Out before Ardour's own exit, which can abort (see ardour-session.sh).
io.stdout:flush()
