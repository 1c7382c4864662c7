# The factory presets, read from their one table (Source/plugin/
# FactoryPresets.txt) when the build is configured, and every format's form of
# them written here by CMake, never by running a built program, so a cross
# build makes them as a native one does:
#   - the C++ table the plug-in, the app and kr9 include (FactoryPresetTable.inc),
#   - one VST3 preset file per preset (kr9_write_vst3_presets),
#   - the LV2 presets' Turtle (kr9_lv2_preset_turtle, used by Source/lv2).
set(kr9_preset_table "${PROJECT_SOURCE_DIR}/Source/plugin/FactoryPresets.txt")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${kr9_preset_table}")

# KR9_PRESET_KEYS lists the keys in the table's order; KR9_PRESET_<key>_NAME,
# _DECAY, _TONE and _LEVEL hold the rest of each line as written.
set(KR9_PRESET_KEYS)
file(STRINGS "${kr9_preset_table}" kr9_preset_lines ENCODING UTF-8)
set(kr9_value "(0\\.[0-9][0-9][0-9]|1\\.000)")
foreach(line IN LISTS kr9_preset_lines)
    if(line MATCHES "^[ \t]*(#|$)")
        continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9-]+) *\\| *([A-Za-z0-9][A-Za-z0-9 ]*[A-Za-z0-9]) *\\| *${kr9_value} *\\| *${kr9_value} *\\| *${kr9_value} *$")
        message(FATAL_ERROR "${kr9_preset_table}: cannot read the line '${line}' (key | name | decay | tone | level, values 0.000 to 1.000)")
    endif()
    set(key "${CMAKE_MATCH_1}")
    if(key IN_LIST KR9_PRESET_KEYS)
        message(FATAL_ERROR "${kr9_preset_table}: the key '${key}' is there twice")
    endif()
    foreach(other IN LISTS KR9_PRESET_KEYS)
        if(KR9_PRESET_${other}_NAME STREQUAL CMAKE_MATCH_2)
            message(FATAL_ERROR "${kr9_preset_table}: the name '${CMAKE_MATCH_2}' is there twice")
        endif()
    endforeach()
    list(APPEND KR9_PRESET_KEYS "${key}")
    set(KR9_PRESET_${key}_NAME "${CMAKE_MATCH_2}")
    set(KR9_PRESET_${key}_DECAY "${CMAKE_MATCH_3}")
    set(KR9_PRESET_${key}_TONE "${CMAKE_MATCH_4}")
    set(KR9_PRESET_${key}_LEVEL "${CMAKE_MATCH_5}")
endforeach()
if(NOT KR9_PRESET_KEYS)
    message(FATAL_ERROR "${kr9_preset_table} holds no preset")
endif()

# The C++ table.
set(kr9_preset_rows "")
foreach(key IN LISTS KR9_PRESET_KEYS)
    string(APPEND kr9_preset_rows
        "    { \"${key}\", \"${KR9_PRESET_${key}_NAME}\", ${KR9_PRESET_${key}_DECAY}f, ${KR9_PRESET_${key}_TONE}f, ${KR9_PRESET_${key}_LEVEL}f },\n")
endforeach()
set(KR9_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/generated")
file(CONFIGURE OUTPUT "${KR9_GENERATED_INCLUDE_DIR}/FactoryPresetTable.inc"
    CONTENT "// Written by cmake/Kr9FactoryPresets.cmake from Source/plugin/FactoryPresets.txt.\n${kr9_preset_rows}")

# --- VST3 preset files ---------------------------------------------------
# Bytes are carried as hex text, since a CMake string cannot hold a zero byte.

# A number as little-endian bytes in hex, `bytes` of them.
function(kr9_little_endian_hex number bytes out)
    math(EXPR value "${number}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${value}" 2 -1 digits)
    math(EXPR width "${bytes} * 2")
    string(LENGTH "${digits}" length)
    while(length LESS width)
        string(PREPEND digits "0")
        math(EXPR length "${length} + 1")
    endwhile()
    set(result "")
    math(EXPR last "${width} - 2")
    foreach(position RANGE 0 ${last} 2)
        string(SUBSTRING "${digits}" ${position} 2 pair)
        string(PREPEND result "${pair}")
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(kr9_text_hex text out)
    string(HEX "${text}" hex)
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# The processor's state for the preset: the framework's binary XML container
# (magic "VC2!", the text's length with its zero byte, the text, a zero byte)
# around the "PARAMS" document the processor writes.
function(kr9_preset_state_hex key out)
    set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS><PARAM id=\"bypass\" value=\"0.0\"/>")
    string(APPEND xml "<PARAM id=\"decay\" value=\"${KR9_PRESET_${key}_DECAY}\"/>")
    string(APPEND xml "<PARAM id=\"level\" value=\"${KR9_PRESET_${key}_LEVEL}\"/>")
    string(APPEND xml "<PARAM id=\"tone\" value=\"${KR9_PRESET_${key}_TONE}\"/></PARAMS>")
    string(LENGTH "${xml}" length)
    math(EXPR length "${length} + 1")
    kr9_little_endian_hex(${length} 4 length_hex)
    kr9_text_hex("${xml}" xml_hex)
    set(${out} "56433221${length_hex}${xml_hex}00" PARENT_SCOPE)
endfunction()

# The preset's meta information as Steinberg's format has it (Source/plugin/
# VstPresetFile.cpp writes the same text for presets saved in the app).
function(kr9_preset_meta_hex name out)
    set(xml "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n")
    foreach(attribute "MediaType=VstPreset" "PlugInName=KR-9 Reverb" "PlugInCategory=Fx" "Name=${name}")
        string(REGEX MATCH "^([^=]*)=(.*)$" pair "${attribute}")
        string(APPEND xml "\t<Attr id=\"${CMAKE_MATCH_1}\" value=\"${CMAKE_MATCH_2}\" type=\"string\" flags=\"writeProtected\"/>\n")
    endforeach()
    string(APPEND xml "</MetaInfo>\n")
    kr9_text_hex("${xml}" hex)
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# A .vstpreset: the header ("VST3", format version 1, the processor's class ID
# as 32 ASCII hex digits, where the chunk list starts), the chunks (the
# processor's state, the controller's, empty as the framework's own files
# have it, and the meta information), then the list naming each chunk's ID,
# offset and size.
function(kr9_write_vst3_preset key file)
    kr9_preset_state_hex(${key} state)
    kr9_preset_meta_hex("${KR9_PRESET_${key}_NAME}" meta)
    set(chunks "")
    set(list_entries "")
    set(offset 48)
    foreach(chunk "Comp=${state}" "Cont=" "Info=${meta}")
        string(REGEX MATCH "^([^=]*)=(.*)$" pair "${chunk}")
        string(LENGTH "${CMAKE_MATCH_2}" digits)
        math(EXPR size "${digits} / 2")
        kr9_text_hex("${CMAKE_MATCH_1}" id_hex)
        kr9_little_endian_hex(${offset} 8 offset_hex)
        kr9_little_endian_hex(${size} 8 size_hex)
        string(APPEND list_entries "${id_hex}${offset_hex}${size_hex}")
        string(APPEND chunks "${CMAKE_MATCH_2}")
        math(EXPR offset "${offset} + ${size}")
    endforeach()
    kr9_text_hex("VST3" magic)
    kr9_little_endian_hex(1 4 version)
    kr9_text_hex("${KR9_VST3_COMPONENT_CLASS_ID}" class_id)
    kr9_little_endian_hex(${offset} 8 list_offset)
    kr9_text_hex("List" list_id)
    kr9_little_endian_hex(3 4 count)
    set(hex "${magic}${version}${class_id}${list_offset}${chunks}${list_id}${count}${list_entries}")

    # printf turns \xHH into bytes; the file is replaced only when it changes.
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    find_program(KR9_PRINTF printf REQUIRED)
    get_filename_component(folder "${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(COMMAND "${KR9_PRINTF}" "${escaped}" OUTPUT_FILE "${file}.new" COMMAND_ERROR_IS_FATAL ANY)
    file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${file}.new")
endfunction()

# The processor's class ID, as the framework derives it from the codes.
set(KR9_VST3_COMPONENT_CLASS_ID "ABCDEF019182FAEB5175656C4B723930")

# Where the VST3 preset files are made: a tree as it is installed, under
# <vst3 presets>/<vendor>/<plug-in>/<name>.vstpreset.
set(KR9_VST3_PRESETS_DIR "${PROJECT_BINARY_DIR}/vst3-presets")
set(KR9_VST3_PRESET_FOLDER "${KR9_VST3_PRESETS_DIR}/Quelmar Pedals/KR-9 Reverb")
set(kr9_written)
foreach(key IN LISTS KR9_PRESET_KEYS)
    set(file "${KR9_VST3_PRESET_FOLDER}/${KR9_PRESET_${key}_NAME}.vstpreset")
    kr9_write_vst3_preset(${key} "${file}")
    list(APPEND kr9_written "${file}")
endforeach()
# A preset gone from the table goes from the tree too.
file(GLOB kr9_found "${KR9_VST3_PRESET_FOLDER}/*")
foreach(file IN LISTS kr9_found)
    if(NOT file IN_LIST kr9_written)
        file(REMOVE "${file}")
    endif()
endforeach()
